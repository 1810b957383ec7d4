/* LoadBitmap: the texture-file reader of Quarvel - SR.
 *
 * The algorithm: length of the file, calloc of that length, the whole file
 * read into the buffer, then an in-place pass that drops the header and
 * turns blue-green-red into red-green-blue. The failure cases are settled
 * here: a file that is missing, unreadable, not a regular file, shorter than
 * 49,172 bytes or larger than 64 MiB gives a null pointer and one line on
 * standard error, and nothing is read or written outside the buffer. The
 * file is opened non-blocking and checked with fstat before any read, so a
 * FIFO or a device never makes the caller wait.
 */
#define _POSIX_C_SOURCE 200809L

#include "LoadBitmap.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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

static const char *fileKind(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

void *LoadBitmap(const char *filename)
{
    if (!filename) {
        fprintf(stderr, "Quarvel - SR: cannot read texture: no file name\n");
        return NULL;
    }
    /* Read-only, never created; O_NONBLOCK so that opening a FIFO with no
     * writer returns at once instead of waiting for one. */
    int fd = open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        report(filename, "%s", strerror(errno));
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        report(filename, "%s", strerror(errno));
        close(fd);
        return NULL;
    }
    if (!S_ISREG(st.st_mode)) {
        report(filename, "%s, not a texture file", fileKind(st.st_mode));
        close(fd);
        return NULL;
    }
    /* The file's length from fstat stands in for a seek to the end. */
    long long length = (long long)st.st_size;
    if (length < LOADBITMAP_MIN_FILE_SIZE) {
        report(filename, "file too short (%lld bytes, need %ld)", length, LOADBITMAP_MIN_FILE_SIZE);
        close(fd);
        return NULL;
    }
    if (length > LOADBITMAP_MAX_FILE_SIZE) {
        report(filename, "file too large (%lld bytes, limit %ld)", length, LOADBITMAP_MAX_FILE_SIZE);
        close(fd);
        return NULL;
    }
    unsigned char *buffer = calloc((size_t)length, 1);
    if (!buffer) {
        report(filename, "out of memory (%lld bytes)", length);
        close(fd);
        return NULL;
    }
    /* The whole file into the buffer; read() may return less than asked
     * (signals, some file systems), so go on until all of it is there. */
    size_t want = (size_t)length, got = 0;
    while (got < want) {
        ssize_t n = read(fd, buffer + got, want - got);
        if (n > 0) {
            got += (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0) report(filename, "%s", strerror(errno));
            else report(filename, "file shrank while being read (%zu of %lld bytes)", got, length);
            free(buffer);
            close(fd);
            return NULL;
        }
    }
    close(fd);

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
