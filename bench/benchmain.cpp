#include "benchmain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, BenchMain::Entry> &entries()
{
    static std::map<std::string, BenchMain::Entry> all;
    return all;
}

std::string baseName(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool s_limitMissed = false;

// What the bench returned, or 1 where it missed a limit and returned 0.
int outcome(int returned)
{
    return returned == 0 && s_limitMissed ? 1 : returned;
}

} // namespace

void BenchMain::limitMissed()
{
    s_limitMissed = true;
}

bool BenchMain::add(const char *name, Entry entry)
{
    entries()[name] = entry;
    return true;
}

int main(int argc, char **argv)
{
    const auto byLink = entries().find(baseName(argv[0]));
    if (byLink != entries().end())
        return outcome(byLink->second(argc, argv));
    if (argc > 1) {
        const auto byArgument = entries().find(argv[1]);
        if (byArgument != entries().end()) {
            // The bench sees its own name first and its options after it.
            argv[1] = argv[0];
            return outcome(byArgument->second(argc - 1, argv + 1));
        }
    }
    std::fprintf(stderr, "usage: %s <bench> [options]\nbenches:\n", argv[0]);
    for (const auto &entry : entries())
        std::fprintf(stderr, "  %s\n", entry.first.c_str());
    return 2;
}
