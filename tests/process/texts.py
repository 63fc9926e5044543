"""What the dialogue writes, for the process tests: each text as a str with
"\n" for a line end; harness.lines() turns an expected output into the
platform's bytes."""

BANNER = "This program will create and search through a list.\n"
COUNT_Q = "Enter number of test elements (0-10).\n"
ELEMENTS_Q = "Enter the test elements, one per line.\n"
# The answer is not echoed, so what follows the question shares its line.
SEARCH_Q = "Input value for which to search: "
DATA_ERROR = "Data Error: that is not an integer. \n"
FOUND = "Search value found at location "
NOT_FOUND = "Search value not found in list"
CLOSING = "This program has ended normally.\n"
# The most characters of a rejected answer's line that are thrown away.
DISCARD_LIMIT = 9999


def out_of_range(field):
    """The reply to a count outside 0-10; `field` is the count as it must
    appear, right-justified in four columns."""
    return "Constraint Error: " + field + " is not in the range 0-10. \n"


def ended(result):
    """The end of a normal run whose result line is `result`."""
    return result + "\n\n" + CLOSING
