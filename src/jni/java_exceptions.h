// Raising Java exceptions from the native entry points.
#pragma once

#include <jni.h>

namespace wsj {

// Throws a new exception of the named class with the message.  If the class
// cannot be found, FindClass has left its own error pending instead.
inline void throw_java(JNIEnv *env, const char *class_name, const char *message) {
  jclass type = env->FindClass(class_name);
  if (type != nullptr) env->ThrowNew(type, message);
}

}  // namespace wsj
