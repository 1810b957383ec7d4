/* datafile: see datafile.h. */
#define _POSIX_C_SOURCE 200809L

#include "datafile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int refuse(DataFile *f, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    vsnprintf(f->reason, sizeof f->reason, format, ap);
    va_end(ap);
    dataFileClose(f);
    return 0;
}

const char *dataFileKind(unsigned mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

void dataFileClose(DataFile *f)
{
    if (f->fd >= 0) close(f->fd);
    f->fd = -1;
}

int dataFileOpen(DataFile *f, const char *path, long long minBytes, long long maxBytes, const char *noun)
{
    f->fd = -1;
    f->size = 0;
    f->reason[0] = '\0';
    f->unopened = 1;
    if (!path || !*path) return refuse(f, "no file name");
    struct stat st;
    if (stat(path, &st) != 0) return refuse(f, "%s", strerror(errno));
    f->unopened = 0;
    if (!S_ISREG(st.st_mode)) return refuse(f, "%s, not %s", dataFileKind(st.st_mode), noun);
    f->fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f->fd < 0) {
        f->unopened = 1;
        return refuse(f, "%s", strerror(errno));
    }
    if (fstat(f->fd, &st) != 0) return refuse(f, "%s", strerror(errno));
    if (!S_ISREG(st.st_mode)) return refuse(f, "%s, not %s", dataFileKind(st.st_mode), noun);
    f->size = (long long)st.st_size;
    if (f->size < minBytes) return refuse(f, "file too short (%lld bytes, need %lld)", f->size, minBytes);
    if (f->size > maxBytes) return refuse(f, "file too large (%lld bytes, limit %lld)", f->size, maxBytes);
    return 1;
}

unsigned char *dataFileReadAll(DataFile *f, long long maxBytes, size_t *size)
{
    *size = 0;
    if (f->fd < 0) {
        refuse(f, "not open");
        return NULL;
    }
    /* Room for the size fstat gave, one byte more to see the end, and the
     * zero byte after the contents. */
    size_t cap = (size_t)f->size + 2, got = 0;
    unsigned char *buf = malloc(cap);
    if (!buf) {
        refuse(f, "out of memory (%lld bytes)", f->size);
        return NULL;
    }
    for (;;) {
        if (got + 1 == cap) {
            if (got > (size_t)maxBytes) break;
            size_t more = cap * 2 < 16384 ? 16384 : cap * 2;
            if (more > (size_t)maxBytes + 2) more = (size_t)maxBytes + 2;
            unsigned char *grown = realloc(buf, more);
            if (!grown) {
                free(buf);
                refuse(f, "out of memory (%zu bytes)", more);
                return NULL;
            }
            buf = grown;
            cap = more;
        }
        ssize_t n = read(f->fd, buf + got, cap - 1 - got);
        if (n > 0) {
            got += (size_t)n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            free(buf);
            refuse(f, "%s", strerror(err));
            return NULL;
        }
    }
    if (got > (size_t)maxBytes) {
        free(buf);
        refuse(f, "file too large (more than %lld bytes)", maxBytes);
        return NULL;
    }
    if ((long long)got < f->size) {
        free(buf);
        refuse(f, "file shrank while being read (%zu of %lld bytes)", got, f->size);
        return NULL;
    }
    buf[got] = '\0';
    dataFileClose(f);
    f->reason[0] = '\0';
    *size = got;
    return buf;
}
