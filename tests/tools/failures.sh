# Sourced by the shell checks: fail MESSAGE reports one failed expectation
# and counts it in $failures; the check ends with
#   ((failures == 0)) || exit 1
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
