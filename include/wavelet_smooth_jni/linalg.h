#ifndef WAVELET_SMOOTH_JNI_LINALG_H
#define WAVELET_SMOOTH_JNI_LINALG_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
