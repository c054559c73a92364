# Sourced by the runner's shell tests: `runner` and `work` from the arguments, a fresh work folder
# to run in, no sound device, and `fail` to stop with a message.
runner=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }
