// The failures the library reports to its C callers through the thread's error code.
#pragma once

#include <exception>

namespace vaskel {

class LibraryError : public std::exception {
public:
  enum class Kind {
    OutOfRange,   // a duration or frequency the image format cannot hold
    OutOfMemory,  // the image buffer could not grow
    System,       // the system refused a file operation; code() is its own error number
  };

  LibraryError(Kind kind, unsigned long systemCode = 0) noexcept : kind_(kind), code_(systemCode) {}

  Kind kind() const noexcept { return kind_; }
  unsigned long code() const noexcept { return code_; }
  const char* what() const noexcept override { return "vaskel_wav library error"; }

private:
  Kind kind_;
  unsigned long code_;
};

}  // namespace vaskel
