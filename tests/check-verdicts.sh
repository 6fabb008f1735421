# Shared by the shell checks (sourced): how a check ends. A check that cannot run here, for a
# tool that is missing, exits with ctest's skip code; one that finds a fault says so and fails.

skip_code=77

skip()
{
    echo "SKIPPED: $*"
    exit "$skip_code"
}

fail()
{
    echo "FAILED: $*"
    exit 1
}

require_tools()
{
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs it)"
    done
}
