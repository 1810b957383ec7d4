/* The C side of the C-header check. */
#ifndef TARV_C_HEADER_CHECK_H
#define TARV_C_HEADER_CHECK_H
#ifdef __cplusplus
extern "C" {
#endif
double tarv_c_header_check(void);
/* Sets the exact factor and the searchlight alone, reads the switches back,
 * restores the defaults and returns what was read. */
unsigned tarv_c_header_effects(void);
#ifdef __cplusplus
}
#endif
#endif
