/* Linked into every sanitizer test binary, so the settings hold however the
 * binary is started (ctest, by hand, under a debugger). */

/* Shared objects are never unloaded, so that LeakSanitizer can still
 * symbolise the stacks of allocations made by drivers that SDL_Quit would
 * otherwise unload before the leak check runs at exit. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}

/* A failed allocation returns null, as it does without the sanitizer, so that
 * the library's out-of-memory paths can be tested under it. */
const char *__asan_default_options(void)
{
    return "detect_leaks=1:detect_odr_violation=0:allocator_may_return_null=1";
}
const char *__ubsan_default_options(void) { return "halt_on_error=1:print_stacktrace=1"; }
const char *__lsan_default_options(void) { return "suppressions=" GLINT_LSAN_SUPPRESSIONS; }
