# The three test suites of the test command, shared by scripts/test and
# scripts/soak so that both build and run them the same way.  Sourced.
#
#   suite_names                      normal asan tsan, in the order they run
#   build_suite NAME                 configures and builds its tree
#   run_suite NAME [CTEST OPTION...] runs its tests as the test command does

suite_names=(normal asan tsan)
suite_jobs=$(nproc)

suite_dir() {
    case $1 in
        normal) echo build ;;
        asan) echo build-asan ;;
        tsan) echo build-tsan ;;
        *) echo "unknown suite $1" >&2; return 2 ;;
    esac
}

build_suite() {
    local dir options=()
    dir=$(suite_dir "$1")
    case $1 in
        asan) options=(-DTARVELIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
        tsan) options=(-DTARVELIN_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    esac
    cmake -S . -B "$dir" -G Ninja -DTARVELIN_WERROR=ON "${options[@]}"
    cmake --build "$dir" -j "$suite_jobs"
}

run_suite() {
    local name=$1 dir
    shift
    dir=$(suite_dir "$name")
    local command=(ctest --test-dir "$dir" --output-on-failure -j "$suite_jobs" --timeout 600)
    case $name in
        normal) "${command[@]}" "$@" ;;
        # intercept_tls_get_addr=0: up to GCC 13 the runtime's __tls_get_addr
        # hook may take a dynamic TLS block (of a library loaded with dlopen,
        # as the Qt module is) for one with an old glibc header and read
        # words before it, and the leak check's tracer then dies at exit
        # ("Tracer caught signal 11"), now and then, whatever the program did.
        asan) ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:intercept_tls_get_addr=0 \
              UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
              "${command[@]}" "$@" ;;
        # Qt is built without ThreadSanitizer, which then takes Qt's own
        # threads for races: the tests labelled qt are left out, and so are
        # the long runs (one thread; minutes there).
        tsan) TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
              "${command[@]}" -LE qt -E '^LongRun\.' "$@" ;;
    esac
}
