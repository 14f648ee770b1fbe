#include "site/page_processes.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>

namespace site {

namespace {

// Room for a few dozen diagrams per process, so that the sender seldom waits on a busy one.
constexpr int kInputBytes = 1 << 20;

// Messages go out in pieces of about this size: a write and a wake-up of the process for each
// message would cost the sender more than making the message does.
constexpr std::size_t kSendBytes = 1 << 16;

using Length = std::uint64_t;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // A process that has ended makes this fail with EPIPE instead of raising SIGPIPE.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// A process's end of its input: length-prefixed messages, read in large pieces.
class MessageReader {
 public:
  explicit MessageReader(int fd) : fd_(fd) {}

  bool Next(std::string& message) {
    while (true) {
      if (buffer_.size() - start_ >= sizeof(Length)) {
        Length length;
        std::memcpy(&length, buffer_.data() + start_, sizeof length);
        if (buffer_.size() - start_ - sizeof length >= length) {
          message.assign(buffer_, start_ + sizeof length, length);
          start_ += sizeof length + length;
          return true;
        }
      }
      if (!Fill()) {
        if (start_ != buffer_.size())
          throw std::runtime_error("a layout process's input ends early");
        return false;
      }
    }
  }

 private:
  bool Fill() {
    buffer_.erase(0, start_);
    start_ = 0;
    char piece[1 << 16];
    while (true) {
      const ssize_t got = ::read(fd_, piece, sizeof piece);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::runtime_error("cannot read a layout process's input");
      if (got == 0) return false;
      buffer_.append(piece, static_cast<std::size_t>(got));
      return true;
    }
  }

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

[[noreturn]] void RunChild(std::size_t process, int input, int messages,
                           const PageProcesses::Work& work) {
  int status = 0;
  try {
    MessageReader reader(input);
    work(process, [&reader](std::string& message) { return reader.Next(message); });
  } catch (const std::exception& error) {
    status = 1;
    const std::string message = error.what();
    const ssize_t written = ::write(messages, message.data(), message.size());
    static_cast<void>(written);  // the status tells the failure even without its message
  } catch (...) {
    status = 1;
  }
  // The child leaves at once: the parent's objects are the parent's to take apart.
  ::_exit(status);
}

}  // namespace

PageProcesses::PageProcesses(std::size_t count, const Work& work) {
  // Nothing buffered may be written twice, by the parent and again by a child.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  children_.reserve(count);
  for (std::size_t process = 0; process < count; ++process) {
    int input[2];
    int messages[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, input) != 0) break;
    if (::pipe(messages) != 0) {
      ::close(input[0]);
      ::close(input[1]);
      break;
    }
    ::setsockopt(input[0], SOL_SOCKET, SO_SNDBUF, &kInputBytes, sizeof kInputBytes);
    ::setsockopt(input[1], SOL_SOCKET, SO_RCVBUF, &kInputBytes, sizeof kInputBytes);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The other processes' inputs stay open only in this one, or they would never end.
      for (const Child& earlier : children_) {
        ::close(earlier.input);
        ::close(earlier.messages);
      }
      ::close(input[0]);
      ::close(messages[0]);
      RunChild(process, input[1], messages[1], work);
    }
    ::close(input[1]);
    ::close(messages[1]);
    if (pid < 0) {
      ::close(input[0]);
      ::close(messages[0]);
      break;
    }
    children_.push_back({pid, input[0], messages[0], {}});
  }
  if (children_.size() < count) {
    Stop();
    throw std::runtime_error("cannot start a process to lay out diagrams");
  }
}

PageProcesses::~PageProcesses() { Stop(); }

void PageProcesses::Send(std::size_t process, std::string_view message) {
  Child& child = children_.at(process);
  if (child.input < 0) return;
  const Length length = message.size();
  child.unsent.append(reinterpret_cast<const char*>(&length), sizeof length);
  child.unsent.append(message);
  if (child.unsent.size() >= kSendBytes) Flush(child);
}

void PageProcesses::Flush(Child& child) {
  if (child.input >= 0 && !WriteAll(child.input, child.unsent.data(), child.unsent.size())) {
    ::close(child.input);
    child.input = -1;
  }
  child.unsent.clear();
}

void PageProcesses::EndInput() {
  for (Child& child : children_)
    if (child.input >= 0) {
      Flush(child);
      if (child.input >= 0) ::close(child.input);
      child.input = -1;
    }
}

void PageProcesses::Finish() {
  EndInput();
  std::string failure;
  for (Child& child : children_) {
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = ::read(child.messages, buffer, sizeof buffer)) > 0;)
      message.append(buffer, static_cast<std::size_t>(got));
    ::close(child.messages);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    const bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed && failure.empty())
      failure = message.empty() ? "a process laying out diagrams failed" : message;
  }
  children_.clear();
  if (!failure.empty()) throw std::runtime_error(failure);
}

void PageProcesses::Stop() {
  for (const Child& child : children_) {
    if (child.input >= 0) ::close(child.input);
    ::close(child.messages);
    ::kill(child.pid, SIGKILL);
  }
  for (const Child& child : children_) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
  }
  children_.clear();
}

}  // namespace site
