#!/usr/bin/env python3
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

"""Writes the seed samples of the cdr_decode harness (corpus/cdr_decode/):
one well-formed sample per type, in the harness's type order, encoded as
rmw_cyclonedds puts them on the wire (XCDR1 little-endian)."""
import os
import struct
import sys


class Cdr:
    def __init__(self):
        self.body = bytearray()

    def align(self, n):
        while len(self.body) % n:
            self.body.append(0)

    def put(self, fmt, value):
        size = struct.calcsize('<' + fmt)
        self.align(size)
        self.body += struct.pack('<' + fmt, value)
        return self

    def string(self, text):
        data = text.encode() + b'\0'
        self.put('I', len(data))
        self.body += data
        return self

    def time(self, sec=1, nanosec=500):
        return self.put('i', sec).put('I', nanosec)

    def header(self, frame='base_link'):
        return self.time().string(frame)

    def uuid(self, seed=7):
        self.body += bytes((seed + i) % 256 for i in range(16))
        return self

    def gid(self, seed=3):
        self.body += bytes((seed + i) % 256 for i in range(24))
        return self

    def request_header(self):
        return self.put('Q', 0x0102030405060708).put('q', 42)

    def vector3(self, x=0.1, y=0.2, z=0.3):
        return self.put('d', x).put('d', y).put('d', z)

    def pose(self):
        return self.vector3(1.0, 0.5, 0.0).put('d', 0.0).put('d', 0.0).put('d', 0.0).put('d', 1.0)

    def trash_info(self):
        self.put('B', 3).put('B', 1).put('B', 0).put('B', 0)
        self.pose().pose().pose()
        return self.vector3(0.06, 0.06, 0.2)

    def goal_info(self):
        return self.uuid().time()

    def sample(self):
        data = b'\x00\x01\x00\x00' + bytes(self.body)
        return data + b'\0' * (-len(data) % 4)


def seeds():
    objects = Cdr().header().string('camera').put('B', 2).put('I', 2)
    for x in (0.1, 3.0):
        objects.vector3(x, 0.2, 0.0).vector3(0.1, 0.1, 0.1).string('bottle').put('f', 0.9).put('I', 5)
    yield 'object_list', objects
    yield 'send_goal_request', Cdr().request_header().uuid().put('I', 1).put('i', 1).trash_info()
    yield 'get_result_request', Cdr().request_header().uuid()
    yield 'cancel_goal_request', Cdr().request_header().goal_info()
    yield 'exception_response', Cdr().request_header().put('?', True)
    yield 'send_goal_response', Cdr().request_header().put('?', True).time()
    yield 'get_result_response', (
        Cdr().request_header().put('b', 4).put('?', True).put('i', 102500200).string('done'))
    yield 'cancel_goal_response', Cdr().request_header().put('b', 0).put('I', 1).goal_info()
    yield 'feedback', Cdr().uuid().put('i', 0).string('grab_trash')
    yield 'goal_status', Cdr().put('I', 2).goal_info().put('b', 2).goal_info().put('b', 4)
    yield 'exception_request', Cdr().request_header().put('i', 102502001)
    yield 'bool', Cdr().put('?', True)
    yield 'string', Cdr().string('Stop')
    yield 'exception_handle', Cdr().header().put('i', 3)
    yield 'participant_info', (
        Cdr().gid().put('I', 1).string('/').string('arm_task_center').put('I', 1).gid(9)
        .put('I', 0))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'cdr_decode')
    os.makedirs(out, exist_ok=True)
    for index, (name, cdr) in enumerate(seeds()):
        with open(os.path.join(out, '%02d_%s' % (index, name)), 'wb') as f:
            f.write(bytes([index]) + cdr.sample())
    return 0


if __name__ == '__main__':
    sys.exit(main())
