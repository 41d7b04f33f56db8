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
 * the library's out-of-memory paths can be tested under it.
 * The __tls_get_addr interceptor of this runtime (LLVM up to 16) takes a
 * dynamic TLS block that happens to start 16 bytes into a page for an old
 * glibc layout and reads a bogus address from before it; LeakSanitizer's
 * tracer then dies at exit ("Tracer caught signal 11") depending only on where
 * the driver's blocks land. Not intercepting it avoids that. */
const char *__asan_default_options(void)
{
    return "detect_leaks=1:detect_odr_violation=0:allocator_may_return_null=1:intercept_tls_get_addr=0";
}
const char *__ubsan_default_options(void) { return "halt_on_error=1:print_stacktrace=1"; }
const char *__lsan_default_options(void) { return "suppressions=" GLINT_LSAN_SUPPRESSIONS; }
