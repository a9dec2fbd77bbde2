// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The fuzz input as a file for loaders that take a path: a memfd, so no
// input touches the disk.
#ifndef FUZZ__MEMORY_FILE_HPP_
#define FUZZ__MEMORY_FILE_HPP_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

class MemoryFile
{
public:
  MemoryFile(const uint8_t * data, size_t size) : fd_(memfd_create("fuzz_input", 0))
  {
    if (fd_ < 0) {
      std::abort();
    }
    size_t written = 0;
    while (written < size) {
      const ssize_t n = write(fd_, data + written, size - written);
      if (n <= 0) {
        std::abort();
      }
      written += static_cast<size_t>(n);
    }
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile & operator=(const MemoryFile &) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
  int fd_;
};

#endif  // FUZZ__MEMORY_FILE_HPP_
