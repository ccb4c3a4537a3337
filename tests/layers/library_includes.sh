#!/bin/bash
# The libraries installed in the system's include folder are within every file's reach,
# so the include paths cannot hold them to their layers: each may be included only in the
# folders that link it. Fails, naming them, for an include anywhere else.
cd "$1" || exit 2
# header (an extended regular expression after "#include <")  folders that link its library
rules=(
  'CLI/'                      'src/cli'
  'boost/'                    'src/web'
  'nlohmann/'                 'src/records src/cli src/web'
  'csv\.h>'                   'src/records'
  'xlsxwriter\.h>'            'src/records/plugin'
  '(n?curses|ncursesw/)'      'src/platform'
  '(fontconfig/|libdeflate)'  'src/printer/plugin'
  'pybind11/'                 'python'
)
status=0
for ((k = 0; k < ${#rules[@]}; k += 2)); do
  header=${rules[k]} allowed=${rules[k + 1]}
  while IFS= read -r hit; do
    file=${hit%%:*}
    ok=false
    for folder in $allowed; do
      # A folder's own files, and those of its plugin/ and tools/ below it.
      [[ $file == "$folder"/* && ( $file != "$folder"/*/* || $file == "$folder"/plugin/* || $file == "$folder"/tools/* || $folder == python ) ]] && ok=true
    done
    if ! $ok; then
      echo "$hit: only ${allowed// /, } may include this" >&2
      status=1
    fi
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<$header" --include='*.h' --include='*.cpp' --include='*.hpp' src python)
done
exit $status
