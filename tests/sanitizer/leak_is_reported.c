/* Must fail under LeakSanitizer: a text returned by the library and never
 * released is a leak that no suppression may hide. */
#include "text_utils.h"

#include <pthread.h>
#include <stdio.h>

/* The text is read and lost on a thread of its own, whose stack is gone by
 * the leak check at exit: a stale copy of the pointer left in a dead part of
 * the main thread's stack would otherwise keep the block reachable, by
 * chance of the layout. */
static void *read_and_forget(void *path)
{
    char *text = text_file_read(path);
    printf("read %s\n", text ? "the file" : "nothing");
    return NULL;
}

int main(int argc, char **argv)
{
    (void)argc;
    pthread_t reader;
    if (pthread_create(&reader, NULL, read_and_forget, argv[0]) != 0)
        return 1;
    pthread_join(reader, NULL);
    return 0;
}
