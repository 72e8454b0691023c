// What the library needs of the operating system besides sound: creating and writing a file,
// and leaving an error code for a C caller. Implemented once per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "library_error.h"

namespace vaskel::platform {

// A file created for writing (an existing one is truncated), closed when the object goes.
// Throws LibraryError(System) when the file cannot be created or fully written.
class FileStream {
public:
  explicit FileStream(const std::string& fileName);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  void WriteAll(const void* data, std::size_t size);
  // Closing can report a late write error (for example on a network share or a full disk).
  void Close();

private:
  std::intptr_t handle_;
};

// Leaves the reason for a failed call in the calling thread's error code.
void SetThreadError(const LibraryError& error) noexcept;

}  // namespace vaskel::platform
