// A program for the launcher's tests: writes the numbers of the file descriptors it
// was started with, one a line in ascending order, into the file named by its first
// argument (through a temporary beside it, so that a reader never sees half a list).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    // Read before anything else is opened; the listing's own descriptor is not one
    // that the program was started with.
    DIR *listing = opendir("/proc/self/fd");
    if (!listing)
        return 1;
    const int own = dirfd(listing);
    std::vector<int> open;
    while (const dirent *entry = readdir(listing)) {
        if (entry->d_name[0] == '.')
            continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != own)
            open.push_back(fd);
    }
    closedir(listing);
    std::sort(open.begin(), open.end());

    const std::string target = argv[1];
    const std::string part = target + ".part";
    FILE *out = std::fopen(part.c_str(), "w");
    if (!out)
        return 1;
    for (const int fd : open)
        std::fprintf(out, "%d\n", fd);
    if (std::fclose(out) != 0)
        return 1;
    return std::rename(part.c_str(), target.c_str()) == 0 ? 0 : 1;
}
