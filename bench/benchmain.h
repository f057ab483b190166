#pragma once

// The benchmarks are one program. Each file names its entry with
// QUELMONT_BENCH(bench_name); the program runs the bench its own name or
// its first argument names, so bench/bench_name (a link to the program)
// and `quelmont_bench bench_name` both run it.

namespace BenchMain {

using Entry = int (*)(int argc, char **argv);

bool add(const char *name, Entry entry);

// A limit a bench prints as missed: the program then ends with 1, whatever
// the bench returns, so that no missed limit passes for a run that went well.
void limitMissed();

} // namespace BenchMain

#define QUELMONT_BENCH(name)                                                                                           \
    static int name##_entry(int argc, char **argv);                                                                    \
    [[maybe_unused]] static const bool name##_added = BenchMain::add(#name, name##_entry); \
    static int name##_entry(int argc, char **argv)
