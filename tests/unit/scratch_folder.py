#!/usr/bin/env python3
"""The folder the unit tests take as their temporary folder (TEST_TMPDIR).

  scratch_folder.py prepare DIR   makes DIR afresh, empty
  scratch_folder.py check DIR     fails when a test left anything in DIR,
                                  naming it; removes DIR either way
"""
import os
import shutil
import sys


def main():
    action, folder = sys.argv[1], sys.argv[2]
    if action == "prepare":
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        return 0
    left = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    shutil.rmtree(folder, ignore_errors=True)
    for name in left:
        print(f"left behind by a unit test: {name}")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
