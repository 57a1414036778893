# What the packaging test scripts share: how a case fails, skips, and asks for a tool.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
skip() {
    # ctest's SKIP_RETURN_CODE
    echo "SKIP: $*"
    exit 77
}
need() {
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian: $2)"
}
