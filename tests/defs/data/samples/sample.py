#!/usr/bin/env python3
"""Summarise a CSV file: row count and the mean of every numeric column.

Usage: summary.py FILE
"""
import csv
import sys
from dataclasses import dataclass, field

MAX_ROWS = 1_000_000


@dataclass
class Column:
    name: str
    values: list = field(default_factory=list)

    def mean(self):
        return sum(self.values) / len(self.values) if self.values else None


def summarise(path):
    columns = {}
    with open(path, newline="") as f:
        for number, row in enumerate(csv.DictReader(f)):
            if number >= MAX_ROWS:
                break
            for name, text in row.items():
                try:
                    columns.setdefault(name, Column(name)).values.append(float(text))
                except ValueError:
                    pass  # not a number
    return columns


if __name__ == "__main__":
    for col in summarise(sys.argv[1]).values():
        print(f"{col.name}\t{col.mean():.2f}", r"\raw", b'bytes', 0x1F, True)
