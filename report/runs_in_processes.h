// Work over a list of items split into runs, all but the first done side by side by processes
// forked from this one, each writing what it makes into a file that this process takes in run
// order. The engine and the model it serves are used from one thread; a forked copy of them
// needs no locks.
#pragma once

#include <cstddef>
#include <functional>

namespace report {

struct RunsInProcesses {
  // The file a process writes its run's output into, open for reading and writing; -1 when
  // none can be made (that run and the ones after it are then done here).
  std::function<int()> makeFile;
  // In a forked process: does the items [begin, end) and writes their output into file; false
  // when it fails. What it throws counts as a failure.
  std::function<bool(std::size_t begin, std::size_t end, int file)> inProcess;
  // Here: takes in the output a process wrote into file for its run, in run order; false when
  // it cannot, and the run is then done here. file stays this helper's to close.
  std::function<bool(int file)> take;
  // Here: does the items [begin, end) itself; the first run, and any whose process failed.
  std::function<void(std::size_t begin, std::size_t end)> here;
};

// Splits items items into `processes` runs, as equal as can be, and does them in order: the first
// here while the others' processes go on, then each of the others taken in or done again here.
// What here throws comes out of this call once the processes still going are stopped and waited
// for. To be called while this process runs no other thread, so that a forked one may do
// anything this one could.
void DoInProcesses(std::size_t items, std::size_t processes, const RunsInProcesses& runs);

// How many processes are worth forking for items items that take microseconds each: one (no
// fork) for fewer than a thousand, one for every five hundred beyond, and no more than eight or
// than the cores this process may use. A fork copies the page tables of the whole model: on a
// model of a million elements it takes milliseconds, what a few hundred reports take.
std::size_t ProcessesFor(std::size_t items);

// The cores this process may run on (taskset, a container's CPU set), which may be fewer than
// the machine has; at least 1.
std::size_t UsableCores();

}  // namespace report
