; Ends with return code 3 after writing one character.
org 100h
  mov dl, 'E'
  mov ah, 02h
  int 21h
  mov ax, 4C03h
  int 21h
