// ucp-bench [--sizes 10000,100000,1000000] [--formats cvm,uml,xmi] [--runs 9] [--dir DIR]:
// generates models of the given sizes in each format (.cvm; UML 2 XMI as the Eclipse UML2 tools
// write it; UML 1.4 XMI) and measures, each in a process of its own so that peak memory is its
// own: pugixml's bare parse of the file (the floor), opening the model through the engine (parse
// and build), listing the use cases, reporting every use case, and peak memory (the lowest of the
// runs each); then the cost of one report with an empty report area and with a million lines in
// it. Prints each figure, its ratio to the floor, and the ratio between consecutive sizes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "model_generator.h"
#include "model_plan.h"
#include "model_tool/stand_in_tool.h"
#include "report/buffer_report_window.h"
#include "report/print_model_report_module.h"
#include "report/report_in_processes.h"
#include "xmi_model_writer.h"

namespace {

constexpr int kFigures = 8;
using Figures = std::array<double, kFigures>;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs work in a child process and returns the figures it wrote back.
Figures InChild(const std::function<Figures()>& work) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Figures figures{};
    try {
      figures = work();
    } catch (const std::exception& error) {
      std::cerr << "benchmark failed: " << error.what() << '\n';
      _exit(1);
    }
    if (write(pipeEnds[1], figures.data(), sizeof figures) != sizeof figures) _exit(1);
    _exit(0);
  }
  close(pipeEnds[1]);
  Figures figures{};
  const ssize_t got = read(pipeEnds[0], figures.data(), sizeof figures);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (got != sizeof figures || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "a benchmark process failed\n";
    std::exit(1);
  }
  return figures;
}

// The machine may be busy with other work: each measurement runs this many times (by default),
// in processes of their own, and the lowest figure of each kind is kept.
constexpr int kRuns = 9;

Figures BestOf(int runs, const std::function<Figures()>& work) {
  Figures best = InChild(work);
  for (int run = 1; run < runs; ++run) {
    const Figures next = InChild(work);
    for (int i = 0; i < kFigures; ++i) best[i] = std::min(best[i], next[i]);
  }
  return best;
}

Figures Floor(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  pugi::xml_document document;
  if (!document.load_file(path.c_str())) throw std::runtime_error("pugixml cannot parse " + path);
  return {Seconds(start), PeakMegabytes()};
}

Figures Pipeline(const std::string& path) {
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  report::BufferReportWindow window;
  auto start = std::chrono::steady_clock::now();
  engine.OpenModelFile(path, window);
  const double open = Seconds(start);
  start = std::chrono::steady_clock::now();
  engine.LoadUseCaseList();
  const double list = Seconds(start);
  // Every use case reported as `report --all` reports them, shared among processes.
  start = std::chrono::steady_clock::now();
  const std::vector<std::string_view>& labels = engine.UseCaseLabelList();
  report::ReportUseCasesInProcesses(engine, labels, window, report::ProcessesFor(labels.size()));
  const double reports = Seconds(start);
  const double lines = static_cast<double>(window.Text().Size());
  return {
      open, list, reports, PeakMegabytes(), static_cast<double>(engine.UseCaseLabelList().size()),
      lines};
}

// One use case's report with an empty report area, then with a million lines already in it.
Figures ReportArea(const std::string& path) {
  report::PrintModelReportModule engine(model_tool::StandInLauncherFactory());
  report::BufferReportWindow window;
  engine.OpenModelFile(path, window);
  engine.LoadUseCaseList();
  const std::string label(engine.UseCaseLabelList().front());
  // The best of several batches, as for the other figures: one batch is a few milliseconds, so
  // a moment of other work on the machine would otherwise decide the ratio.
  auto timeReports = [&] {
    const int batches = 10;
    const int repeats = 200;
    double best = 1e9;
    for (int batch = 0; batch < batches; ++batch) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < repeats; ++i) engine.ReportUseCase(label);
      best = std::min(best, Seconds(start) / repeats);
    }
    return best;
  };
  const double empty = timeReports();
  for (int i = 0; i < 1000000; ++i) engine.AddReportLine("        Parameter: filler Type: Text");
  const double full = timeReports();
  return {empty, full};
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  for (std::string item; std::getline(stream, item, ',');) items.push_back(item);
  return items;
}

// Writes the model of one size in the format its extension names; gives its element count.
std::uint64_t Generate(const std::string& path, const std::string& format, std::uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  return bench::WriteModelAs(out, format, size).elements;
}

const char* FormatName(const std::string& format) {
  if (format == "cvm") return ".cvm";
  return format == "uml" ? "UML 2" : "UML 1.4";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizes = {10000, 100000, 1000000};
  std::vector<std::string> formats = {"cvm", "uml", "xmi"};
  int runs = kRuns;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "ucp-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--sizes") {
      sizes.clear();
      for (const std::string& size : Split(argv[i + 1])) sizes.push_back(std::stoull(size));
    } else if (flag == "--formats") {
      formats = Split(argv[i + 1]);
    } else if (flag == "--runs") {
      runs = std::max(1, std::stoi(argv[i + 1]));
    } else if (flag == "--dir") {
      dir = argv[i + 1];
    }
  }
  for (const std::string& format : formats)
    if (!bench::IsModelFormat(format)) {
      std::cerr << "ucp-bench: unknown format '" << format << "': use cvm, uml or xmi\n";
      return 2;
    }
  std::filesystem::create_directories(dir);

  // "list x" and "all x" are what `list` and `report --all` cost against the floor: opening and
  // listing, then reporting too.
  std::printf("%-7s %-9s %9s %8s | %8s %8s | %8s %6s | %8s %6s | %9s %6s %6s | %9s %6s %9s\n",
              "format", "size", "elements", "file MB", "floor s", "floor MB", "open s", "x flr",
              "list s", "list x", "reports s", "x flr", "all x", "peak MB", "x file", "use cases");
  struct Row {
    double open, list, reports;
  };
  std::string firstCvm;
  for (const std::string& format : formats) {
    std::vector<Row> rows;
    for (std::uint64_t size : sizes) {
      const std::string path = (dir / ("model-" + std::to_string(size) + "." + format)).string();
      // Written by a child too: the plan of a large model would stay in this process's heap and
      // count in the peak memory of every child forked after it.
      const auto elements = static_cast<std::uint64_t>(
          InChild([&] { return Figures{static_cast<double>(Generate(path, format, size))}; })[0]);
      if (format == "cvm" && firstCvm.empty()) firstCvm = path;
      const double fileMb =
          static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
      const Figures floor = BestOf(runs, [&] { return Floor(path); });
      const Figures run = BestOf(runs, [&] { return Pipeline(path); });
      rows.push_back({run[0], run[1], run[2]});
      std::printf(
          "%-7s %-9llu %9llu %8.1f | %8.3f %8.1f | %8.3f %6.2f | %8.4f %6.2f | %9.3f %6.2f %6.2f | "
          "%9.1f %6.2f %9.0f\n",
          FormatName(format), static_cast<unsigned long long>(size),
          static_cast<unsigned long long>(elements), fileMb, floor[0], floor[1], run[0],
          run[0] / floor[0], run[1], (run[0] + run[1]) / floor[0], run[2], run[2] / floor[0],
          (run[0] + run[1] + run[2]) / floor[0], run[3], run[3] / fileMb, run[4]);
      std::fflush(stdout);
    }
    for (std::size_t i = 1; i < rows.size(); ++i)
      std::printf("growth %s %llu -> %llu: open x%.2f, list x%.2f, reports x%.2f\n",
                  FormatName(format), static_cast<unsigned long long>(sizes[i - 1]),
                  static_cast<unsigned long long>(sizes[i]), rows[i].open / rows[i - 1].open,
                  rows[i].list / rows[i - 1].list, rows[i].reports / rows[i - 1].reports);
  }
  if (!firstCvm.empty()) {
    const Figures area = InChild([&] { return ReportArea(firstCvm); });
    std::printf(
        "one report: %.1f us with an empty report area, %.1f us after a million lines (x%.2f)\n",
        area[0] * 1e6, area[1] * 1e6, area[1] / area[0]);
  }
  return 0;
}
