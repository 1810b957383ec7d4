/* datafile: the one check of a file that comes from outside the program -
 * a texture, the help library, a model and its parts - before any of it is
 * read, with the one wording of why it is refused.
 *
 * A file is read only when it is a regular file (after following links) of
 * at least minBytes and at most maxBytes bytes. The name is looked at with
 * stat before it is opened, so a device is never opened and a FIFO never
 * waited for; it is opened read-only and non-blocking, and looked at again
 * on the open descriptor, in case the name was replaced in between. Reading
 * stops one byte past maxBytes whatever the size said (a file that grows, or
 * one under /proc whose size the system does not know).
 *
 * Reasons, without the file's name (the caller puts it in its own line):
 *   strerror's text                       "No such file or directory", ...
 *   "<kind>, not <noun>"                  "a FIFO, not a texture file"
 *   "file too short (N bytes, need M)"
 *   "file too large (N bytes, limit M)"   "file too large (more than M bytes)"
 *   "file shrank while being read (N of M bytes)"
 *   "out of memory (N bytes)"
 *
 * Plain POSIX C, no global state: any thread, C or C++.
 *
 *   DataFile f;
 *   if (!dataFileOpen(&f, path, min, max, "a texture file")) -> f.reason
 *   ... look at f.fd (where it lies) if need be ...
 *   buffer = dataFileReadAll(&f, max, &size);  -> null and f.reason, or the
 *   bytes (malloc'd, the caller frees them); the descriptor is closed.
 */
#ifndef QUARVEL_DATAFILE_H
#define QUARVEL_DATAFILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DATAFILE_REASON_SIZE 256

typedef struct DataFile {
    int fd;                            /* open while it is >= 0 */
    long long size;                    /* the size that fstat gave */
    int unopened;                      /* 1 when the name itself could not be looked at or opened */
    char reason[DATAFILE_REASON_SIZE]; /* why the last call failed, "" if it did not */
} DataFile;

/* Opens `path` if it is a regular file of minBytes to maxBytes bytes; 1 on
 * success, 0 with f->reason (and nothing left open) on failure. `noun` is
 * what the caller reads, as in "a texture file". */
int dataFileOpen(DataFile *f, const char *path, long long minBytes, long long maxBytes, const char *noun);

/* Reads the open file to its end, at most maxBytes, and closes it. The
 * bytes (with one zero byte after them) in a buffer of malloc's, their
 * number in *size; null with f->reason on failure. */
unsigned char *dataFileReadAll(DataFile *f, long long maxBytes, size_t *size);

/* Closes the file if it is open. */
void dataFileClose(DataFile *f);

/* "a directory", "a FIFO", "a character device", "a block device",
 * "a socket" or "not a regular file", for a stat mode that is not a regular
 * file's. */
const char *dataFileKind(unsigned mode);

#ifdef __cplusplus
}
#endif

#endif /* QUARVEL_DATAFILE_H */
