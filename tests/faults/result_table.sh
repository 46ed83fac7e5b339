# SPDX-License-Identifier: MIT
# Sourced by the fault scripts: the result file read back the way the result screen
# shows it, and the checks made on it.

# table_rows FILE: one line per record, "SCORE NAME", in the order of the file.
table_rows() {
  od -A n -t u1 -v "$1" | LC_ALL=C awk '
    { for (i = 1; i <= NF; i++) byte[count++] = $i }
    END {
      for (at = 0; at + 21 <= count; at += 21) {
        length_ = byte[at] > 8 ? 8 : byte[at]
        name = ""
        for (i = 1; i <= length_; i++) name = name sprintf("%c", byte[at + i])
        score = byte[at + 9] + 256 * byte[at + 10]
        if (score >= 32768) score -= 65536
        print score, name
      }
    }'
}

# has_result FILE NAME: true when the table holds NAME with a score above 0.
has_result() {
  table_rows "$1" | awk -v name="$2" '
    $1 > 0 && substr($0, index($0, " ") + 1) == name { found = 1 }
    END { exit !found }'
}

# has_row FILE SCORE NAME: true when the table holds exactly that entry.
has_row() {
  table_rows "$1" | grep -qxF -- "$2 $3"
}

# show_table FILE: the table, indented, for a failure message.
show_table() {
  if [ -f "$1" ]; then
    echo "  $(stat -c '%s bytes, owner %u:%g, mode %a, inode %i' "$1"):"
    table_rows "$1" | sed 's/^/    /'
  else
    echo "  $1 is missing"
  fi
}
