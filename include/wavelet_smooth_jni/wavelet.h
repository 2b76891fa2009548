#ifndef WAVELET_SMOOTH_JNI_WAVELET_H
#define WAVELET_SMOOTH_JNI_WAVELET_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
