// Two builds of the library side by side: loads the OBJ benchmark's
// triangles, in order and shuffled, with each build in turn in one process,
// on the first 1, 4, 8 and all of the processors it may use, and prints the
// median load times and the median of the turns' own ratios (second build
// over first), which a change of the host's speed between turns does not
// move. Not a Google Benchmark: it measures a change, not the library.
//
//     compare_builds OLD/libglint.so NEW/libglint.so [TURNS]
#include "paired_timing.h"
#include "processors.h"
#include "sheet_model.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sched.h>
#include <string>
#include <vector>

namespace {

struct Build {
    void *(*load)(const char *, unsigned char);
    void (*release)(void *);
};

// Each build with symbols of its own: the two share every exported name.
Build open_build(const char *path)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        exit(1);
    }
    Build build;
    *reinterpret_cast<void **>(&build.load) = dlsym(library, "object3d_load_from_obj_file");
    *reinterpret_cast<void **>(&build.release) = dlsym(library, "object3d_free");
    if (!build.load || !build.release) {
        fprintf(stderr, "%s: not a glint library\n", path);
        exit(1);
    }
    return build;
}

void use_processors(const cpu_set_t &all, int count)
{
    const cpu_set_t some = glint_test::first_processors(all, count);
    sched_setaffinity(0, sizeof some, &some);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s OLD/libglint.so NEW/libglint.so [TURNS]\n", argv[0]);
        return 2;
    }
    const Build old_build = open_build(argv[1]), new_build = open_build(argv[2]);
    const int turns = argc > 3 ? atoi(argv[3]) : 21;
    const std::string files[2] = {write_model(Faces::kTriangles), write_model(Faces::kShuffledTriangles)};
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    const int processors = CPU_COUNT(&all);
    for (int f = 0; f < 2; ++f)
        for (int count : {1, 4, 8, processors}) {
            if (count > processors)
                continue;
            use_processors(all, count);
            std::vector<double> old_seconds, new_seconds, ratios;
            for (int turn = 0; turn < turns; ++turn) {
                const char *path = files[f].c_str();
                old_seconds.push_back(seconds_taken([&] { old_build.release(old_build.load(path, 0)); }));
                new_seconds.push_back(seconds_taken([&] { new_build.release(new_build.load(path, 0)); }));
                ratios.push_back(new_seconds.back() / old_seconds.back());
            }
            printf("%-9s %2d processors: old %6.1f ms, new %6.1f ms, new/old %.3f (turns' median %.3f)\n",
                   f == 0 ? "ordered" : "shuffled", count, median(old_seconds) * 1e3, median(new_seconds) * 1e3,
                   median(new_seconds) / median(old_seconds), median(ratios));
            fflush(stdout);
        }
    use_processors(all, processors);
    for (const std::string &file : files)
        remove(file.c_str());
    return 0;
}
