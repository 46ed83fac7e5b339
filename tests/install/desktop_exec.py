#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints the command line of a desktop entry's Exec, one word a line, as a desktop
launches it: first the escapes of a string value, then the quoting of Exec (within
double quotes a backslash makes the next " ` $ or backslash a character of the word).

    desktop_exec.py ENTRY
"""
import sys

STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}


def unescape(raw):
    value, i = "", 0
    while i < len(raw):
        if raw[i] == "\\" and i + 1 < len(raw):
            value += STRING_ESCAPES.get(raw[i + 1], raw[i : i + 2])
            i += 2
        else:
            value += raw[i]
            i += 1
    return value


def split(value):
    words, word, quoted, in_word, i = [], "", False, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
            word += value[i + 1]
            i += 1
        elif c == '"':
            quoted, in_word = not quoted, True
        elif c == " " and not quoted:
            if in_word:
                words.append(word)
            word, in_word = "", False
        else:
            word, in_word = word + c, True
        i += 1
    if quoted:
        sys.exit("an Exec with an open quote")
    if in_word:
        words.append(word)
    return words


def main():
    with open(sys.argv[1], encoding="utf-8") as entry:
        for line in entry:
            if line.startswith("Exec="):
                for word in split(unescape(line[len("Exec=") :].rstrip("\n"))):
                    print(word.replace("%%", "%"))
                return
    sys.exit("no Exec")


main()
