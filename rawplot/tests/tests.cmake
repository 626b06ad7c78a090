# rawplot tests
