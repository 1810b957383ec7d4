/* LoadBitmap: the texture-file reader of Quarvel - SR.
 *
 * The algorithm: length of the file, calloc of that length, the whole file
 * read into the buffer, then an in-place pass that drops the header and
 * turns blue-green-red into red-green-blue. The failure cases are settled
 * here: a file that is missing, unreadable, not a regular file, shorter than
 * 49,172 bytes or larger than 64 MiB gives a null pointer and one line on
 * standard error, and nothing is read or written outside the buffer. The
 * file is checked and read by datafile/, as the help and model readers read
 * theirs, so a FIFO or a device never makes the caller wait and every
 * reader words a refusal alike.
 */
#define _POSIX_C_SOURCE 200809L

#include "LoadBitmap.h"

#include "datafile.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TEXEL_BYTES 49152L /* 128 x 128 x 3 */
#define HEADER_BYTES 20

/* The file name as it goes into the message: printable ASCII as it is,
 * quotes, backslashes and every other byte escaped, so the message stays one
 * line whatever the name holds. Null if there is no memory for it. */
static char *quoteName(const char *name)
{
    size_t n = strlen(name);
    char *out = malloc(4 * n + 1);
    if (!out) return NULL;
    char *p = out;
    for (const unsigned char *s = (const unsigned char *)name; *s; ++s) {
        if (*s == '"' || *s == '\\') {
            *p++ = '\\';
            *p++ = (char)*s;
        } else if (*s >= 0x20 && *s < 0x7f) {
            *p++ = (char)*s;
        } else {
            p += sprintf(p, "\\x%02x", *s);
        }
    }
    *p = '\0';
    return out;
}

/* One line: Quarvel - SR: cannot read texture "<name>": <reason>. */
static void report(const char *filename, const char *format, ...)
{
    char reason[256];
    va_list ap;
    va_start(ap, format);
    vsnprintf(reason, sizeof reason, format, ap);
    va_end(ap);
    char *quoted = quoteName(filename);
    fprintf(stderr, "Quarvel - SR: cannot read texture \"%s\": %s\n", quoted ? quoted : "?", reason);
    free(quoted);
}

void *LoadBitmap(const char *filename)
{
    if (!filename) {
        fprintf(stderr, "Quarvel - SR: cannot read texture: no file name\n");
        return NULL;
    }
    DataFile file;
    if (!dataFileOpen(&file, filename, LOADBITMAP_MIN_FILE_SIZE, LOADBITMAP_MAX_FILE_SIZE, "a texture file")) {
        report(filename, "%s", file.reason);
        return NULL;
    }
    size_t length = 0;
    unsigned char *buffer = dataFileReadAll(&file, LOADBITMAP_MAX_FILE_SIZE, &length);
    if (!buffer) {
        report(filename, "%s", file.reason);
        return NULL;
    }
    /* At least LOADBITMAP_MIN_FILE_SIZE bytes: fstat said so, and a file
     * that shrank since is refused. */
    (void)length;

    /* Drop the header and swap blue and red in one forward pass: each step
     * reads bytes 20 to 22 places ahead of the three it writes, which no
     * earlier step has written. The highest byte read is 49,171 < length. */
    for (long i = 0; i < TEXEL_BYTES; i += 3) {
        buffer[i] = buffer[i + HEADER_BYTES + 2];
        buffer[i + 1] = buffer[i + HEADER_BYTES + 1];
        buffer[i + 2] = buffer[i + HEADER_BYTES];
    }
    return buffer;
}
