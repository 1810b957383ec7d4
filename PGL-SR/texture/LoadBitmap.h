/* LoadBitmap: reads a Quarvel - SR texture file (.tex).
 *
 * File: a 20-byte header that is not interpreted, then 128 x 128 pixels of
 * 3 bytes in the order blue, green, red, the first row at texture t = 0;
 * any bytes after offset 49,171 are ignored.
 *
 * Result: a calloc'd buffer as long as the file whose first 49,152 bytes are
 * the texels in the order red, green, blue (header dropped, converted in
 * place); the caller owns it and releases it with free (the renderer does,
 * in muboFreeTextures). On any failure the result is a null pointer and one
 * line on standard error names the file and the reason.
 *
 * Plain POSIX, no global state: may be called from any thread.
 */
#ifndef QUARVEL_LOADBITMAP_H
#define QUARVEL_LOADBITMAP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes a usable texture file holds at least: header plus 128 x 128 x 3. */
#define LOADBITMAP_MIN_FILE_SIZE 49172L
/* Larger files are refused rather than read whole into memory (64 MiB). */
#define LOADBITMAP_MAX_FILE_SIZE (64L * 1024L * 1024L)

/* Reads the texture file `filename`; null pointer (and a message) on failure. */
void *LoadBitmap(const char *filename);

#ifdef __cplusplus
}
#endif

#endif /* QUARVEL_LOADBITMAP_H */
