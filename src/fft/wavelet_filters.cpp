// Symlet-4 MODWT filter taps.  They live with the Fourier transforms because
// the transforms of the filters are computed here and the wavelet family
// builds on top of this one.
#include "wavelet_smooth_jni/wavelet.h"

extern "C" {

// Scaling (low-pass) filter g, tap 0 first.
const real_T dv0[8] = {0.02278517294797493,  -0.008912350720840194, -0.07015881208942282,
                       0.21061726710176826,  0.5683291217043748,    0.35186953432761287,
                       -0.020955482562526946, -0.053574450708941054};

// Wavelet (high-pass) filter h, the quadrature mirror of g, tap 0 first.
const real_T dv1[8] = {-0.053574450708941054, 0.020955482562526946, 0.35186953432761287,
                       -0.5683291217043748,   0.21061726710176826,  0.07015881208942282,
                       -0.008912350720840194, -0.02278517294797493};

}  // extern "C"
