// no messages here
