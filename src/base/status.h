#pragma once
// One result type for the engine, storage, import and network code. The layer that talks to
// the user turns a failed Status into its message box; nothing below it shows anything.

#include <string>
#include <utility>

namespace pelmora {

class Status {
public:
    enum class Code { Ok, InvalidArgument, Corrupt, NotFound, IoError, Busy, TooLarge };

    Status() = default;
    static Status ok() { return Status(); }
    static Status invalid(std::string msg) { return Status(Code::InvalidArgument, std::move(msg)); }
    static Status corrupt(std::string msg) { return Status(Code::Corrupt, std::move(msg)); }
    static Status notFound(std::string msg) { return Status(Code::NotFound, std::move(msg)); }
    static Status ioError(std::string msg) { return Status(Code::IoError, std::move(msg)); }
    static Status busy(std::string msg) { return Status(Code::Busy, std::move(msg)); }
    // An input past a limit of the program (a sheet too large to read, say).
    static Status tooLarge(std::string msg) { return Status(Code::TooLarge, std::move(msg)); }

    bool isOk() const { return code_ == Code::Ok; }
    explicit operator bool() const { return isOk(); }
    Code code() const { return code_; }
    // A UTF-8 text for logs and error boxes; never shown where a fixed Chinese message exists.
    const std::string& message() const { return message_; }

private:
    Status(Code c, std::string m) : code_(c), message_(std::move(m)) {}
    Code code_ = Code::Ok;
    std::string message_;
};

// Thrown by dataset operations that the caller did not guard (posting in the wrong state, a
// field name that does not exist). Storage and filters report through Status instead.
class EngineError : public std::exception {
public:
    explicit EngineError(std::string msg) : msg_(std::move(msg)) {}
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    std::string msg_;
};

}  // namespace pelmora
