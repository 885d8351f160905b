// The address sanitizer's defaults for every fuzz target, chosen for speed: a target runs
// thousands of inputs a second, each allocating and freeing afresh.
// - No filling of new blocks: Qt's containers allocate far more than they use, and the
//   fill touched every page (uninitialised reads are not what these targets look for).
// - A quarantine of 16 MB instead of 256: freed memory is still held back long enough to
//   catch a use after free within one input, without faulting in new pages all the time.
// - Allocation stacks four frames deep, enough to name the allocating function.
// ASAN_OPTIONS in the environment still override these.
extern "C" const char *__asan_default_options()
{
    return "max_malloc_fill_size=0:quarantine_size_mb=16:malloc_context_size=4";
}
