"""The medians of a Google Benchmark JSON report, as the compare scripts read and print them."""
import json


def medians(path, field="real_time"):
    """run_name -> median field (real_time, or cpu_time), for each benchmark repeated in the report at path."""
    with open(path) as f:
        data = json.load(f)
    return {b["run_name"]: b[field] for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


def print_medians(title, rows, width, spec):
    """A heading, then one line per (name, time) pair, the time written with the format spec."""
    print(f"{title}:")
    for name, t in rows:
        print(f"  {name:{width}s} {t:{spec}}")
