/*
 * POSIX file and error handling for the library: FileStream wraps a descriptor from open, write
 * and close, and reports each failure as a LibraryError carrying errno. SetThreadError turns any
 * LibraryError back into errno for C callers.
 */
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform.h"

namespace vaskel::platform {
namespace {

// Reads errno when called, so it must come straight after the failing call.
[[noreturn]] void ThrowErrno() { throw LibraryError(LibraryError::Kind::System, static_cast<unsigned long>(errno)); }

}  // namespace

FileStream::FileStream(const std::string& fileName)
    : handle_(::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
  if (handle_ < 0) ThrowErrno();
}

FileStream::~FileStream()
{
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void FileStream::WriteAll(const void* data, std::size_t size)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Loops because write may accept fewer bytes than asked; an interrupted call is retried.
  while (size > 0) {
    const ssize_t written = ::write(static_cast<int>(handle_), bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    // A zero-byte write would loop forever, so it becomes EIO.
    if (written == 0) throw LibraryError(LibraryError::Kind::System, EIO);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void FileStream::Close()
{
  const int fd = static_cast<int>(handle_);
  // Cleared before closing, so the destructor never closes the descriptor again, even when this
  // throws.
  handle_ = -1;
  // EINTR is not reported: the descriptor is taken as closed.
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno();
}

void SetThreadError(const LibraryError& error) noexcept
{
  switch (error.kind()) {
    case LibraryError::Kind::OutOfRange: errno = ERANGE; break;
    case LibraryError::Kind::OutOfMemory: errno = ENOMEM; break;
    case LibraryError::Kind::System: errno = static_cast<int>(error.code()); break;
  }
}

}  // namespace vaskel::platform
