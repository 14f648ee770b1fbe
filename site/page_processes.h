// Processes forked from this one that write pages while this one goes on, taking their work as
// messages: the diagrams' layouts, which Graphviz cannot do in threads, run beside the report
// that feeds them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace site {

class PageProcesses {
 public:
  // Gives the next message a process was sent into message; false once the sender has finished.
  using NextMessage = std::function<bool(std::string& message)>;
  // What process number `process` does, in that process; a throw fails it with its message.
  using Work = std::function<void(std::size_t process, const NextMessage& next)>;

  // Forks count processes, each running work. Throws std::runtime_error when one cannot start.
  PageProcesses(std::size_t count, const Work& work);
  // Processes not finished are stopped and waited for: nothing of theirs outlives this object.
  ~PageProcesses();
  PageProcesses(const PageProcesses&) = delete;
  PageProcesses& operator=(const PageProcesses&) = delete;

  std::size_t Count() const { return children_.size(); }
  // Messages are kept and sent a few together; this blocks while the process's input is full.
  // A process that has ended takes nothing more: its failure comes out of Finish.
  void Send(std::size_t process, std::string_view message);
  // Sends what is kept and tells every process that nothing more comes.
  void EndInput();
  // Ends every input and waits for the processes. Throws std::runtime_error with the first
  // failed process's message.
  void Finish();

 private:
  struct Child {
    pid_t pid = -1;
    int input = -1;      // this end of the socket the process reads its messages from
    int messages = -1;   // the pipe its failure comes back through
    std::string unsent;  // messages kept to be sent together
  };
  void Flush(Child& child);
  void Stop();
  std::vector<Child> children_;
};

}  // namespace site
