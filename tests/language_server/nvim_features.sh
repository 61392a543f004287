#!/bin/sh
# Copies the sample to a scratch folder beside a q7x86.cfg that names the
# built libraries, then lets headless Neovim drive q7ls on it.
# Usage: nvim_features.sh Q7LS LIBRARY_DIR SCRATCH
set -eu
here=$(cd "$(dirname "$0")" && pwd)
server=$1 libraries=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
cp "$here"/sample/*.q7 "$scratch"
printf 'library\n%s\n' "$libraries" > "$scratch/q7x86.cfg"
cd "$scratch"
Q7LS=$server HOME=$scratch timeout 120 nvim --headless --clean -u "$here/nvim_features.lua" main.q7
