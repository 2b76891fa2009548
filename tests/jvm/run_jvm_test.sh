#!/bin/sh
# Runs a JVM test with -Xcheck:jni and fails on any warning it prints.
#   run_jvm_test.sh JAVA LIBRARY_DIR CLASSPATH ARGS...
set -u
java=$1 library_dir=$2 classpath=$3
shift 3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$java" -Xcheck:jni -Djava.library.path="$library_dir" -cp "$classpath" "$@" >"$log" 2>&1
status=$?
cat "$log"
if grep -q 'WARNING' "$log"; then
  echo "FAIL: -Xcheck:jni reported warnings"
  exit 1
fi
exit $status
