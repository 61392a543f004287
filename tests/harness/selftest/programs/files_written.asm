%include "copy_in_out.inc"
