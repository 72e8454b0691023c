/*
 * Win32 file and error handling for the library: FileStream keeps the HANDLE from CreateFileA in
 * an intptr_t and writes through WriteFile. Each failure becomes a LibraryError carrying
 * GetLastError's code, and SetThreadError puts such a code back with SetLastError for C callers.
 */
#include <windows.h>

#include "platform.h"

namespace vaskel::platform {
namespace {

// The fallback stands in when the failing call left ERROR_SUCCESS, so a reported failure never
// carries code 0.
[[noreturn]] void ThrowLastError(DWORD fallback)
{
  const DWORD code = GetLastError();
  throw LibraryError(LibraryError::Kind::System, code != ERROR_SUCCESS ? code : fallback);
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// Read and write access, no sharing while open, normal attributes: the file is ours alone
// until it is complete.
FileStream::FileStream(const std::string& fileName)
    : handle_(reinterpret_cast<std::intptr_t>(CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                                          nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                          nullptr)))
{
  if (AsHandle(handle_) == INVALID_HANDLE_VALUE) ThrowLastError(ERROR_OPEN_FAILED);
}

FileStream::~FileStream()
{
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

void FileStream::WriteAll(const void* data, std::size_t size)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // WriteFile takes a DWORD count, so larger buffers go out in chunks of at most 2^30 bytes.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    // Cleared first: a zero-byte WriteFile that returns success leaves no error of its own, so
    // ERROR_WRITE_FAULT is used.
    SetLastError(ERROR_SUCCESS);
    if (!WriteFile(AsHandle(handle_), bytes, chunk, &written, nullptr) || written == 0)
      ThrowLastError(ERROR_WRITE_FAULT);
    bytes += written;
    size -= written;
  }
}

void FileStream::Close()
{
  const HANDLE handle = AsHandle(handle_);
  // Marked invalid before closing, so the destructor never closes this handle a second time, even
  // when this throws.
  handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  if (!CloseHandle(handle)) ThrowLastError(ERROR_WRITE_FAULT);
}

void SetThreadError(const LibraryError& error) noexcept
{
  switch (error.kind()) {
    // Out-of-range requests become ERROR_INVALID_PARAMETER, the POSIX build's ERANGE.
    case LibraryError::Kind::OutOfRange: SetLastError(ERROR_INVALID_PARAMETER); break;
    case LibraryError::Kind::OutOfMemory: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case LibraryError::Kind::System: SetLastError(static_cast<DWORD>(error.code())); break;
  }
}

}  // namespace vaskel::platform
