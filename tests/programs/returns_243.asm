; Ends with return code 243, the status dosrun gives a divide error, after
; writing one character: a status of the program's own all the same.
org 100h
  mov dl, 'R'
  mov ah, 02h
  int 21h
  mov ax, 4CF3h
  int 21h
