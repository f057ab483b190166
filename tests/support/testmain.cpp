// main() of a folder's test program: runs the one class its first argument
// names, with the remaining arguments handed to QTest.
#include "support/testmain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TestPrograms::Runner> &runners()
{
    static std::map<std::string, TestPrograms::Runner> table;
    return table;
}

} // namespace

bool TestPrograms::add(const char *testClass, Runner run)
{
    runners()[testClass] = run;
    return true;
}

int main(int argc, char *argv[])
{
    const auto &table = runners();
    const auto found = argc > 1 ? table.find(argv[1]) : table.end();
    if (found == table.end()) {
        std::fprintf(stderr, "Usage: %s <test class> [QTest arguments]\nTest classes:\n", argv[0]);
        for (const auto &entry : table)
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    // The class name leaves the arguments, so QTest sees what it would see
    // in a program of the class alone.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    argv[--argc] = nullptr;
    return found->second(argc, argv);
}
