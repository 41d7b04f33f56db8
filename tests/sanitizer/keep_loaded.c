/* Test-only: shared objects are never unloaded, so that LeakSanitizer can still
 * symbolise the stacks of allocations made by drivers that SDL_Quit would
 * otherwise unload before the leak check runs at exit. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
