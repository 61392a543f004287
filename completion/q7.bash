# Bash completion for the Q7 toolchain: q7c, run, dosrun and q7lib.
# Installed once per command under share/bash-completion/completions/.

_q7_files() {
  # Files with the given extensions (either case) and folders. Plain
  # patterns only: a shell without bash-completion has no extglob.
  local ext
  COMPREPLY=()
  for ext in "$@"; do
    COMPREPLY+=($(compgen -f -X "!*.${ext}" -- "$cur") $(compgen -f -X "!*.${ext^^}" -- "$cur"))
  done
  COMPREPLY+=($(compgen -d -- "$cur"))
}

_q7c() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -o|-l|--map|--config) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -I|-L) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --diagnostics) COMPREPLY=($(compgen -W "source classic" -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-o -I -L -l --map --config --diagnostics= --version --help
      -Wnumber-range -Wno-number-range -Wkeyword-case -Wno-keyword-case -Wlibrary-hazard
      -Wno-library-hazard -Wredefinition -Wno-redefinition -Wforward-call -Wno-forward-call" -- "$cur"))
    return
  fi
  _q7_files q7
}

_q7_run() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $COMP_CWORD -eq 1 ]]; then _q7_files q7; else _q7_files com lib; fi
}

_q7_dosrun() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    -C|--dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --trace-file|--map) COMPREPLY=($(compgen -f -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(dosrun --help 2>/dev/null | grep -oE -- '(^|[ ,])--?[A-Za-z][-a-z]*' | tr -d ' ,' | sort -u)" -- "$cur"))
    return
  fi
  _q7_files com
}

_q7_q7lib() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "-d --disassemble -c --check --linked --help" -- "$cur"))
    return
  fi
  _q7_files lib
}

complete -F _q7c q7c
complete -F _q7_run run
complete -F _q7_dosrun dosrun
complete -F _q7_q7lib q7lib
