#!/usr/bin/env python3
# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

"""Writes the seed samples of the cdr_decode harness (corpus/cdr_decode/):
one well-formed sample per type, in the harness's type order, encoded as
rmw_cyclonedds puts them on the wire (XCDR1 little-endian); and the parameter
service requests among them for the parameter_services harness
(corpus/parameter_services/)."""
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

    def strings(self, *texts):
        self.put('I', len(texts))
        for text in texts:
            self.string(text)
        return self

    def parameter_value(self, kind, integer=0, text='', texts=()):
        self.put('B', kind).put('?', kind == 1).put('q', integer).put('d', 0.5).string(text)
        self.put('I', 2).body += b'\x01\x02'
        self.put('I', 1).put('?', True)
        self.put('I', 1).put('q', integer)
        self.put('I', 1).put('d', 2.5)
        return self.strings(*texts)

    def parameters(self, *entries):
        self.put('I', len(entries))
        for name, kind, integer, text in entries:
            self.string(name).parameter_value(kind, integer, text)
        return self

    def set_result(self, successful=True, reason=''):
        return self.put('?', successful).string(reason)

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
    names = ('use_sim_time', 'tree_file')
    yield 'describe_parameters_request', Cdr().request_header().strings(*names)
    yield 'get_parameters_request', Cdr().request_header().strings(*names)
    yield 'get_parameter_types_request', Cdr().request_header().strings(*names)
    yield 'list_parameters_request', Cdr().request_header().strings('qos_overrides').put('Q', 0)
    changes = (('use_sim_time', 1, 0, ''), ('tree_file', 4, 0, '/tmp/tree.xml'))
    yield 'set_parameters_request', Cdr().request_header().parameters(*changes)
    yield 'set_parameters_atomically_request', Cdr().request_header().parameters(*changes)
    yield 'parameter_event', (
        Cdr().time().string('/arm_task_center').parameters(('retries', 2, 3, ''))
        .parameters(*changes).parameters(('old', 9, 0, '')))
    yield 'clock', Cdr().time(12, 250000000)
    described = Cdr().request_header().put('I', 2)
    described.string('speed').put('B', 3).string('m/s').string('').put('?', False).put('?', False)
    described.put('I', 1).put('d', 0.0).put('d', 1.0).put('d', 0.0).put('I', 0)
    described.string('retries').put('B', 2).string('').string('').put('?', True).put('?', False)
    described.put('I', 0).put('I', 1).put('q', 0).put('q', 10).put('Q', 1)
    yield 'describe_parameters_response', described
    got = Cdr().request_header().put('I', 2).parameter_value(2, 7)
    yield 'get_parameters_response', got.parameter_value(9, texts=('a', 'b'))
    types = Cdr().request_header().put('I', 3)
    yield 'get_parameter_types_response', types.put('B', 1).put('B', 4).put('B', 0)
    yield 'list_parameters_response', (
        Cdr().request_header().strings('use_sim_time', 'qos_overrides./rosout.depth')
        .strings('qos_overrides'))
    yield 'set_parameters_response', (
        Cdr().request_header().put('I', 2).set_result()
        .set_result(False, 'parameter is read-only'))
    yield 'set_parameters_atomically_response', Cdr().request_header().set_result()
    status = Cdr().header().put('I', 2)
    status.put('B', 0).string('vantrelo_arm_task_center: Task').string('idle').string('arm-7')
    status.put('I', 1).string('tasks run').string('0')
    status.put('B', 2).string('vantrelo_arm_task_center: Behavior tree')
    status.string('no tree: /share/x.xml: No such file or directory').string('arm-7').put('I', 0)
    yield 'diagnostic_array', status


# The parameter_services harness's services, in its order (its first byte picks one).
PARAMETER_SERVICES = ('describe_parameters', 'get_parameters', 'get_parameter_types',
                      'list_parameters', 'set_parameters', 'set_parameters_atomically')


def write(directory, name, data):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, name), 'wb') as f:
        f.write(data)


def main():
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    for index, (name, cdr) in enumerate(seeds()):
        write(os.path.join(corpus, 'cdr_decode'), '%02d_%s' % (index, name),
              bytes([index]) + cdr.sample())
        service = name[:-len('_request')]
        if service in PARAMETER_SERVICES:
            # Once as the node is set up, once with undeclared parameters allowed.
            for undeclared in (0, 1):
                pick = PARAMETER_SERVICES.index(service) + 6 * undeclared
                write(os.path.join(corpus, 'parameter_services'), '%02d_%s' % (pick, name),
                      bytes([pick]) + cdr.sample())
    return 0


if __name__ == '__main__':
    sys.exit(main())
