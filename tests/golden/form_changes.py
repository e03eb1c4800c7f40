"""Changes of form made since the outputs were recorded, applied to the recorded outputs.

`current_form(case, data)` turns one recorded output (case names its claims, command and
format, as `bench.price.csv`) into the form the program writes today. A change of form (how a
value is written, never what was priced) is stated here as a function of the recorded text,
named after what it changes, and added to CHANGES in the order the changes were made.
"""

CHANGES = []


def current_form(case, data):
    for change in CHANGES:
        data = change(case, data)
    return data
