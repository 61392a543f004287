#!/bin/sh
# Stands in for the compiler in the harness's own tests. The source's first
# word says what to do with the rest of its first line:
#   emit FORMAT    write NAME.COM from the printf FORMAT and succeed
#   report FORMAT  print the printf FORMAT and fail with status 1
#   leave FORMAT   like report, but leave NAME.COM behind
#   change FORMAT  like report, but overwrite a.Q7 beside the source
#   fail           fail with status 2 and no target
set -u
source=$1
target=${source%%.*}.COM
read -r action format < "$source"
case $action in
  emit)   printf -- "$format" > "$target"; echo "memory in use  1.00% (avail 400Kb)" ;;
  report) printf -- "$format"; exit 1 ;;
  leave)  printf -- "$format"; : > "$target"; exit 1 ;;
  change) printf -- "$format"; : > a.Q7; exit 1 ;;
  *)      echo "cannot compile"; exit 2 ;;
esac
