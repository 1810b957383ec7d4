/* The C side of the C-header check. */
#ifndef TARV_C_HEADER_CHECK_H
#define TARV_C_HEADER_CHECK_H
#ifdef __cplusplus
extern "C" {
#endif
double tarv_c_header_check(void);
#ifdef __cplusplus
}
#endif
#endif
