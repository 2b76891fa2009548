#ifndef WAVELET_SMOOTH_JNI_FILTER_H
#define WAVELET_SMOOTH_JNI_FILTER_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif
